/*
 * Turns a read mesh into the canvas's shape and drives the panel that shows it. ShowMesh clears
 * the panel, reads the mesh and its textures, fills the count line, hands psMakeMeshShape's result
 * to the canvas and, for more than one frame, fills the sequence drop-down. The drop-down's
 * selection is the shared state: ChosenRange turns it into a first frame, a count and a rate,
 * which ChooseSequence uses to size the slider, OnPlay uses to pace the timer and FrameOfStep uses
 * to map a slider step to a frame. Each timer tick moves the slider one step and wraps to zero
 * past its end.
 */
#include "views/psMeshTab.h"

#include "controls/psMeshCanvas.h"
#include "package/pkgMeshReader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

namespace
{
// Frames a second of "All frames", and the bounds of a stored rate.
constexpr float AllFramesRate = 10;
// ChosenRange clamps every rate into 0.5 to 100 frames a second, so the timer interval lies
// between 2000 ms and 10 ms.
constexpr float SlowestRate = 0.5f;
constexpr float FastestRate = 100;
// A slot whose PolyFlags has this bit set gives its picture Masked.
constexpr uint32_t MaskedFlag = 0x2;

// Replaces NaN and infinities with zero so that a damaged position or texture coordinate does not
// reach the canvas; finite values pass unchanged.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Uses the singular word only for exactly one: Count(1, "frame", "frames") gives "1 frame" and
// Count(0, ...) gives "0 frames".
wxString Count(size_t count, const char* one, const char* many)
{
    return wxString::Format("%zu %s", count, count == 1 ? one : many);
}
} // namespace

// Builds the shape in three passes: positions, then one picture per found slot texture, then
// triangles. The pixel buffers are moved out of the caller's textures.
std::shared_ptr<psMeshShape> psMakeMeshShape(const pkgMesh& mesh,
                                             std::vector<pkgSlotTexture>& textures)
{
    auto shape = std::make_shared<psMeshShape>();
    // The product is taken in size_t so it cannot wrap in 32 bits; e.g. 100 frame vertices, 10
    // frames and only 950 positions give 950 points and, below, 9 whole frames.
    const size_t points =
        std::min(mesh.Positions.size(), static_cast<size_t>(mesh.FrameVerts) * mesh.FrameCount);
    shape->FramePoints = mesh.FrameVerts;
    // FrameVerts of zero means that no frame can be formed, and the check also keeps the division
    // from dividing by zero.
    shape->Frames = mesh.FrameVerts > 0 ? static_cast<uint32_t>(points / mesh.FrameVerts) : 0;
    shape->Points.reserve(points * 3);
    for (size_t i = 0; i < points; ++i)
    {
        const pkgMeshPoint& p = mesh.Positions[i];
        // Each position becomes three floats in the order -Y, Z, X.
        shape->Points.insert(shape->Points.end(), {-Finite(p.Y), Finite(p.Z), Finite(p.X)});
    }

    // Index of each slot's picture in Pictures. A slot with no found texture, or beyond the end of
    // textures, stays -1.
    std::vector<int> pictureOfSlot(mesh.Slots.size(), -1);
    for (size_t slot = 0; slot < mesh.Slots.size() && slot < textures.size(); ++slot)
    {
        pkgSlotTexture& texture = textures[slot];
        if (!texture.Found)
            continue;
        // Taken before the push_back, so it is the index the picture lands at.
        pictureOfSlot[slot] = static_cast<int>(shape->Pictures.size());
        psMeshShape::Texture picture;
        picture.Width = texture.Image.Width;
        picture.Height = texture.Image.Height;
        picture.Rgba = std::move(texture.Image.Pixels);
        picture.Masked = (mesh.Slots[slot].PolyFlags & MaskedFlag) != 0;
        shape->Pictures.push_back(std::move(picture));
    }

    // With no whole frame there is nothing for corners to index, so the shape keeps its points and
    // pictures but gets no triangles.
    if (shape->Frames == 0)
        return shape;
    shape->Corners.reserve(mesh.Triangles.size() * 3);
    shape->TexCoords.reserve(mesh.Triangles.size() * 6);
    shape->Textures.reserve(mesh.Triangles.size());
    for (const pkgMeshTriangle& triangle : mesh.Triangles)
    {
        // The reader keeps every corner within the wedges and the frame;
        // a triangle that does not is left out rather than drawn wrong.
        bool inside = true;
        // All corners are checked first so that a rejected triangle adds nothing; Corners,
        // TexCoords and Textures stay in step at 3, 6 and 1 entries per triangle.
        for (uint32_t wedge : triangle.Wedges)
            inside =
                inside && wedge < mesh.Wedges.size() && mesh.Wedges[wedge].Vertex < mesh.FrameVerts;
        if (!inside)
            continue;
        for (uint32_t wedge : triangle.Wedges)
        {
            const pkgMeshWedge& w = mesh.Wedges[wedge];
            // Corners hold vertex indexes within one frame, each under FrameVerts as checked
            // above.
            shape->Corners.push_back(w.Vertex);
            shape->TexCoords.push_back(Finite(w.U));
            shape->TexCoords.push_back(Finite(w.V));
        }
        // A slot outside the table gets -1, no picture, the same as a slot whose texture was not
        // found.
        shape->Textures.push_back(
            triangle.Slot < pictureOfSlot.size() ? pictureOfSlot[triangle.Slot] : -1);
    }
    return shape;
}

// Builds the toolbar row, the count line, the message and, when possible, the canvas. The Clear
// call at the end leaves everything disabled or hidden until a mesh arrives.
psMeshTab::psMeshTab(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name), m_timer(this)
{
    m_frameButton = new wxButton(this, wxID_ANY, "&Frame", wxDefaultPosition, wxDefaultSize,
                                 wxBU_EXACTFIT, wxDefaultValidator, "psMeshFrame");
    m_frameButton->SetToolTip("Put the whole mesh in view");
    m_wireframe = new wxCheckBox(this, wxID_ANY, "&Wireframe", wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "psMeshWireframe");
    m_sequenceLabel = new wxStaticText(this, wxID_ANY, "Sequence:");
    m_sequences = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                               wxDefaultValidator, "psMeshSequence");
    m_play = new wxButton(this, wxID_ANY, "Play", wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "psMeshPlay");
    // Starts with the range 0 to 1; ChooseSequence sets the real range for each sequence.
    m_slider = new wxSlider(this, wxID_ANY, 0, 0, 1, wxDefaultPosition, wxSize(200, -1),
                            wxSL_HORIZONTAL, wxDefaultValidator, "psMeshSlider");
    m_counts = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                "psMeshCounts");
    m_message = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 "psMeshMessage");
    // A display without OpenGL gets no canvas: its window could not be made.
    m_canvas =
        psMeshCanvas::IsAvailable() ? new psMeshCanvas(this, wxID_ANY, "psMeshCanvas") : nullptr;

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(m_frameButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    bar->Add(m_wireframe, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    bar->Add(m_sequenceLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(m_sequences, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    bar->Add(m_play, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    bar->Add(m_slider, 1, wxALIGN_CENTER_VERTICAL, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
    sizer->Add(m_counts, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    sizer->Add(m_message, 0, wxEXPAND | wxALL, 4);
    // Without a canvas, the message line is the last thing in the panel.
    if (m_canvas)
        sizer->Add(m_canvas, 1, wxEXPAND, 0);
    SetSizer(sizer);

    // Both canvas handlers check for null because the controls exist even without OpenGL; ShowMesh
    // never enables them in that case.
    m_frameButton->Bind(wxEVT_BUTTON,
                        [this](wxCommandEvent&)
                        {
                            if (m_canvas)
                                m_canvas->Frame();
                        });
    m_wireframe->Bind(wxEVT_CHECKBOX,
                      [this](wxCommandEvent& event)
                      {
                          if (m_canvas)
                              m_canvas->SetWireframe(event.IsChecked());
                      });
    m_sequences->Bind(wxEVT_CHOICE, &psMeshTab::OnSequence, this);
    m_play->Bind(wxEVT_BUTTON, &psMeshTab::OnPlay, this);
    m_slider->Bind(wxEVT_SLIDER, &psMeshTab::OnSlider, this);
    // The timer posts to this panel, so its handler is bound here and filtered by the timer's id.
    Bind(wxEVT_TIMER, &psMeshTab::OnTimer, this, m_timer.GetId());
    // Puts the new panel into the no-mesh state.
    Clear();
}

psMeshTab::~psMeshTab()
{
    // No tick can then reach a panel that is being destroyed.
    m_timer.Stop();
}

void psMeshTab::Clear()
{
    // The timer stops first so that no tick steps a mesh that is being dropped.
    m_timer.Stop();
    m_play->SetLabel("Play");
    // Assigning an empty mesh releases the old mesh's arrays.
    m_mesh = pkgMesh();
    m_hasMesh = false;
    // The canvas is not shown again here; ShowMesh shows it, so a canvas hidden by ShowMessage
    // stays hidden until a mesh is drawn.
    if (m_canvas)
        m_canvas->ClearShape();
    m_sequences->Clear();
    m_counts->SetLabel(wxString());
    m_message->SetLabel(wxString());
    m_message->Hide();
    ShowAnimationControls(false);
    m_frameButton->Disable();
    m_wireframe->Disable();
    Layout();
}

void psMeshTab::ShowMessage(const wxString& message)
{
    // The message takes the canvas's place while the counts line stays, so a mesh that cannot be
    // drawn still shows its numbers.
    m_message->SetLabel(message);
    m_message->Show();
    if (m_canvas)
        m_canvas->Hide();
    Layout();
}

void psMeshTab::ShowAnimationControls(bool show)
{
    // The sequence controls show and hide as a group; ShowMesh shows them only for a mesh with
    // more than one frame.
    m_sequenceLabel->Show(show);
    m_sequences->Show(show);
    m_play->Show(show);
    m_slider->Show(show);
}

void psMeshTab::ShowMesh(pkgPackage& package, const pkgObjectData& data, pkgObjectFinder& objects)
{
    // Clears first so that a mesh that fails to read leaves no earlier mesh in view.
    Clear();
    pkgMesh mesh;
    try
    {
        mesh = pkgReadMesh(package, data);
    }
    catch (const std::exception& e)
    {
        ShowMessage("The mesh cannot be read: " + wxString::FromUTF8(e.what()));
        return;
    }
    std::vector<pkgSlotTexture> textures;
    try
    {
        textures = pkgFindMeshTextures(package, mesh, objects);
    }
    catch (const std::exception&)
    {
        // Without its textures the mesh is drawn grey.
        textures.clear();
    }
    // The other overload clears again and takes ownership of both the mesh and the textures.
    ShowMesh(std::move(mesh), std::move(textures));
}

void psMeshTab::ShowMesh(pkgMesh mesh, std::vector<pkgSlotTexture> textures)
{
    Clear();
    // Kept because ChosenRange and FrameOfStep read its sequences and frame count on every step.
    m_mesh = std::move(mesh);
    m_hasMesh = true;
    // e.g. "482 vertices, 960 triangles, 1 frame", where the vertex count is per frame.
    m_counts->SetLabel(Count(m_mesh.FrameVerts, "vertex", "vertices") + ", " +
                       Count(m_mesh.Triangles.size(), "triangle", "triangles") + ", " +
                       Count(m_mesh.FrameCount, "frame", "frames"));
    if (!m_canvas)
    {
        ShowMessage("The mesh cannot be drawn: this display has no OpenGL.");
        return;
    }
    m_canvas->Show();
    // The textures are used only here; their pixels move into the shape.
    m_canvas->SetShape(psMakeMeshShape(m_mesh, textures));
    m_frameButton->Enable();
    m_wireframe->Enable();
    // A single-frame mesh gets no drop-down, slider or Play button.
    if (m_mesh.FrameCount > 1)
    {
        // Entry 0 is always "All frames", so sequence i sits at entry i + 1; ChosenRange undoes
        // that offset.
        m_sequences->Append("All frames");
        for (const pkgMeshSequence& sequence : m_mesh.Sequences)
            m_sequences->Append(wxString::FromUTF8(sequence.Name));
        ShowAnimationControls(true);
        // Starts on the first named sequence when there is one, otherwise on all frames.
        ChooseSequence(m_mesh.Sequences.empty() ? 0 : 1);
    }
    Layout();
    // Fitted to the canvas's size now that it is laid out.
    m_canvas->Frame();
}

void psMeshTab::ChosenRange(uint64_t& first, uint32_t& count, float& rate) const
{
    const int entry = m_sequences->GetSelection();
    // GetSelection gives wxNOT_FOUND (-1) when nothing is chosen; that case, like entry 0 or an
    // entry past the list, falls to all frames.
    if (entry >= 1 && static_cast<size_t>(entry) <= m_mesh.Sequences.size())
    {
        const pkgMeshSequence& sequence = m_mesh.Sequences[static_cast<size_t>(entry - 1)];
        first = sequence.StartFrame;
        // A zero-frame sequence counts as one, so that count - 1 in ChooseSequence cannot wrap.
        count = std::max<uint32_t>(sequence.FrameCount, 1);
        rate = std::isfinite(sequence.Rate) && sequence.Rate > 0 ? sequence.Rate : AllFramesRate;
    }
    else
    {
        first = 0;
        count = std::max<uint32_t>(m_mesh.FrameCount, 1);
        rate = AllFramesRate;
    }
    // Clamped last, so a stored rate of 200 plays at 100 and a rate of 0.1 plays at 0.5.
    rate = std::clamp(rate, SlowestRate, FastestRate);
}

uint32_t psMeshTab::FrameOfStep(int step) const
{
    uint64_t first = 0;
    uint32_t count = 1;
    float rate = 0;
    ChosenRange(first, count, rate);
    // The sum is 64-bit, so it cannot wrap before the clamp. A negative step counts as 0. E.g. a
    // sequence starting at 40 in a 45-frame mesh maps step 3 to 43 and step 7 to 47, which is
    // clamped to 44.
    const uint64_t frame = first + static_cast<uint64_t>(std::max(step, 0));
    // Sequences may run past the last frame: they stay on it.
    return m_mesh.FrameCount == 0
               ? 0
               : static_cast<uint32_t>(std::min<uint64_t>(frame, m_mesh.FrameCount - 1));
}

void psMeshTab::ChooseSequence(int entry)
{
    m_sequences->SetSelection(entry);
    uint64_t first = 0;
    uint32_t count = 1;
    float rate = 0;
    ChosenRange(first, count, rate);
    // A slider has at least two positions; a single step leaves it still.
    const int last = static_cast<int>(std::min<uint32_t>(count - 1, 1u << 30));
    m_slider->SetRange(0, std::max(last, 1));
    m_slider->SetValue(0);
    m_slider->Enable(last > 0);
    m_play->Enable(last > 0);
    // A running timer restarts at the new rate; e.g. rate 30 gives lround(33.3) = 33 ms.
    if (IsPlaying())
        m_timer.Start(std::max(1, static_cast<int>(std::lround(1000 / rate))));
    // SetValue raises no slider event, so the canvas frame is set through ShowStep.
    ShowStep(0);
}

void psMeshTab::ShowStep(int step)
{
    // Set only when it differs, so the value from a slider event is not written back to the
    // slider.
    if (m_slider->GetValue() != step)
        m_slider->SetValue(step);
    if (m_canvas)
        m_canvas->SetFrame(FrameOfStep(step));
}

void psMeshTab::Pause()
{
    m_timer.Stop();
    // The label returns to Play so that the next OnPlay starts playback rather than stopping it.
    m_play->SetLabel("Play");
}

void psMeshTab::OnPlay(wxCommandEvent&)
{
    // A running timer means playing, so the button toggles between the two states.
    if (IsPlaying())
    {
        Pause();
        return;
    }
    uint64_t first = 0;
    uint32_t count = 1;
    float rate = 0;
    ChosenRange(first, count, rate);
    // The interval is 1000 / rate ms, at least 1; e.g. AllFramesRate 10 gives 100 ms.
    m_timer.Start(std::max(1, static_cast<int>(std::lround(1000 / rate))));
    m_play->SetLabel("Pause");
}

void psMeshTab::OnSlider(wxCommandEvent&)
{
    ShowStep(m_slider->GetValue());
}

void psMeshTab::OnSequence(wxCommandEvent&)
{
    ChooseSequence(m_sequences->GetSelection());
}

void psMeshTab::OnTimer(wxTimerEvent&)
{
    // Out of view, nothing plays.
    if (!IsShownOnScreen() || !m_hasMesh)
    {
        Pause();
        return;
    }
    // Wraps to step 0 past the slider's max; e.g. with a range of 0 to 9, step 9 is followed by 0.
    // A disabled slider, as with a one-frame sequence, keeps step 0.
    const int next = m_slider->GetValue() + 1;
    ShowStep(next > m_slider->GetMax() || !m_slider->IsEnabled() ? 0 : next);
}
