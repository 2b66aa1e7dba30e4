#pragma once

// The columns of the four tables, as the list pages and the tree pages show
// them. Each declares its columns into the model and sizes it with Reset.

class pkgSerializer;
class psListModel;

void DefineTablesColumns(psListModel& model, const pkgSerializer& package);
void DefineNamesColumns(psListModel& model, const pkgSerializer& package);
void DefineExportColumns(psListModel& model, const pkgSerializer& package);
void DefineImportColumns(psListModel& model, const pkgSerializer& package);
