#pragma once

#include "package/pkgMesh.h"
#include "package/pkgMeshTextures.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

class pkgObjectData;
class pkgObjectFinder;
class pkgPackage;
class psMeshCanvas;
struct psMeshShape;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;

// The Mesh tab of the object pane: a mesh drawn turning in a GL canvas
// (drag to orbit, wheel to zoom), a Frame button that puts it back in view
// and a Wireframe check box. An animated mesh adds a drop-down of its
// sequences (and "All frames"), a Play/Pause button that steps through the
// chosen sequence at its rate, and a slider of its frames. A line says the
// vertex, triangle and frame counts. A mesh that cannot be read, or a
// display without OpenGL, shows its reason in place of the picture.
class psMeshTab : public wxPanel
{
public:
    psMeshTab(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psMeshTab() override;

    // Reads the mesh of an export, finds its slots' textures through the
    // finder (which keeps the packages it opens for the next mesh) and
    // shows them.
    void ShowMesh(pkgPackage& package, const pkgObjectData& data, pkgObjectFinder& objects);
    // Shows a mesh read already; textures holds one entry per slot, or none.
    void ShowMesh(pkgMesh mesh, std::vector<pkgSlotTexture> textures);
    void ShowMessage(const wxString& message);
    void Clear();

    // Stops playing: the tab went out of view.
    void Pause();
    bool IsPlaying() const { return m_timer.IsRunning(); }

    // Picks an entry of the sequence drop-down (0 is "All frames") and
    // shows its first frame, as choosing it does.
    void ChooseSequence(int entry);
    // The mesh frame a step of the chosen sequence shows.
    uint32_t FrameOfStep(int step) const;

    // The canvas; null on a display without OpenGL.
    psMeshCanvas* GetCanvas() const { return m_canvas; }
    wxButton* GetFrameButton() const { return m_frameButton; }
    wxCheckBox* GetWireframe() const { return m_wireframe; }
    wxChoice* GetSequences() const { return m_sequences; }
    wxButton* GetPlay() const { return m_play; }
    wxSlider* GetSlider() const { return m_slider; }
    wxStaticText* GetCounts() const { return m_counts; }
    wxStaticText* GetMessage() const { return m_message; }
    wxTimer& GetTimer() { return m_timer; }

private:
    // The chosen entry's first frame, frame count and rate.
    void ChosenRange(uint64_t& first, uint32_t& count, float& rate) const;
    void ShowStep(int step);
    void ShowAnimationControls(bool show);
    void OnPlay(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnSequence(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    pkgMesh m_mesh;
    bool m_hasMesh = false;
    wxButton* m_frameButton;
    wxCheckBox* m_wireframe;
    wxStaticText* m_sequenceLabel;
    wxChoice* m_sequences;
    wxButton* m_play;
    wxSlider* m_slider;
    wxStaticText* m_counts;
    wxStaticText* m_message;
    psMeshCanvas* m_canvas;
    wxTimer m_timer;
};

// The canvas's form of a mesh: glTF's axes (Unreal Z up on screen, Unreal X
// toward the viewer), a corner's texture coordinates, and each triangle's
// slot texture where it was found.
std::shared_ptr<psMeshShape> psMakeMeshShape(const pkgMesh& mesh,
                                             std::vector<pkgSlotTexture>& textures);
