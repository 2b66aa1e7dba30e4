#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/string.h>

// The exports the user looked at, in order, as a web browser keeps pages:
// Back and Forward move through them; looking at another export drops
// those ahead and adds it. Each is a package file and an export of it, so
// the walk crosses packages. Holds at most Limit places, forgetting the
// oldest.
class psNavigationHistory
{
public:
    struct Place
    {
        wxString Path;            // the package file
        int32_t ExportIndex = -1; // 0-based
        bool operator==(const Place& other) const
        {
            return ExportIndex == other.ExportIndex && Path == other.Path;
        }
    };

    static constexpr size_t Limit = 500;

    // Adds a place looked at, unless it is the current one.
    void Visit(const Place& place);

    bool CanGoBack() const { return m_current > 0; }
    bool CanGoForward() const { return m_current + 1 < m_places.size(); }
    // Moves back or forward one place and gives it; false where there is
    // none.
    bool GoBack(Place& place);
    bool GoForward(Place& place);

    size_t GetCount() const { return m_places.size(); }
    void Clear();

private:
    std::vector<Place> m_places;
    size_t m_current = 0; // the place shown, when there are places
};
