#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

// What the mesh canvas draws: the points of every frame in the view's axes
// (x right, y up, z toward the viewer who looks at the front), triangles
// over them with texture coordinates at their corners, and the pictures
// the triangles wear.
struct psMeshShape
{
    struct Texture
    {
        uint32_t Width = 0;
        uint32_t Height = 0;
        std::vector<uint8_t> Rgba; // Width x Height pixels, row by row
        bool Masked = false;       // pixels of alpha below a half are holes
    };

    uint32_t FramePoints = 0;
    uint32_t Frames = 0;
    std::vector<float> Points;     // Frames x FramePoints x (x, y, z)
    std::vector<uint32_t> Corners; // three a triangle, each < FramePoints
    std::vector<float> TexCoords;  // (u, v) a corner, v down the picture
    std::vector<int> Textures;     // a triangle: an index in Pictures, -1 grey
    std::vector<Texture> Pictures;
};

// A mesh drawn with OpenGL (1.5 compatibility calls, which Mesa's software
// renderer runs): textured where its triangle has a picture, else a flat
// grey, lit by a light at the viewer's eye (every face by its own normal;
// a face seen straight on shows its picture's colours unchanged, one seen
// edge-on at Ambient of them), over a plain background. Dragging with the
// left button orbits round the mesh, the wheel zooms; Frame puts the whole
// of the frame shown in view. The shape goes to the GPU once; showing
// another frame sends only that frame's points and face normals. Only a
// canvas shown on screen draws.
class psMeshCanvas : public wxGLCanvas
{
public:
    psMeshCanvas(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psMeshCanvas() override;

    // Whether the display draws OpenGL for canvases such as this one.
    static bool IsAvailable();

    void SetShape(std::shared_ptr<const psMeshShape> shape);
    void ClearShape() { SetShape(nullptr); }
    bool HasShape() const { return m_shape != nullptr; }

    // The frame shown (clamped to the shape's frames).
    void SetFrame(uint32_t frame);
    uint32_t GetFrame() const { return m_frame; }

    void SetWireframe(bool wireframe);
    bool GetWireframe() const { return m_wireframe; }

    // Looks at the frame shown from the front, the whole of it in view.
    void Frame();
    // Turns the view round the mesh by angles in degrees; the pitch stops
    // short of straight above or below.
    void Orbit(double yawDegrees, double pitchDegrees);
    // Moves toward the mesh (factor below 1) or away from it.
    void Zoom(double factor);
    double GetYaw() const { return m_yaw; }
    double GetPitch() const { return m_pitch; }
    double GetDistance() const { return m_distance; }

    // Draws the view now and waits for it to be done, then shows it;
    // false where nothing can be drawn (not on screen, no OpenGL).
    bool DrawNow();
    // Draws the view and reads it back, as it would show (an invalid image
    // where nothing can be drawn).
    wxImage Snapshot();
    // How many times the canvas has drawn a picture.
    int GetDrawCount() const { return m_draws; }
    // Why drawing failed last, or empty.
    const std::string& GetError() const { return m_error; }

    // The colours: the background, the grey of a face without a picture
    // seen straight on, and the lines of the wireframe.
    static constexpr unsigned char Background[3] = {40, 44, 52};
    static constexpr unsigned char Grey[3] = {170, 170, 170};
    static constexpr unsigned char Wire[3] = {220, 220, 220};
    // The part of a face's colour left to it seen edge-on.
    static constexpr float Ambient = 0.35f;
    // Degrees a pixel of dragging turns the view.
    static constexpr double DragDegrees = 0.5;

private:
    // Makes the context current; false where the canvas cannot draw.
    bool Begin();
    void Upload();
    void ReleaseGl();
    void UploadFrame();
    void Draw();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    std::unique_ptr<wxGLContext> m_context;
    std::shared_ptr<const psMeshShape> m_shape;
    bool m_uploaded = false;  // m_shape's static data is on the GPU
    bool m_frameStale = true; // the frame's points wait to be sent
    uint32_t m_frame = 0;
    bool m_wireframe = false;
    double m_yaw = 0;
    double m_pitch = 0;
    double m_distance = 1;
    float m_centre[3] = {0, 0, 0};
    float m_radius = 1;
    wxPoint m_dragFrom;
    int m_draws = 0;
    std::string m_error;

    // The triangles' corners grouped by picture: the point each draws and
    // the runs of corners that share a picture.
    struct Run
    {
        int Texture = -1;
        int First = 0;
        int Count = 0;
    };
    std::vector<uint32_t> m_cornerPoints;
    std::vector<Run> m_runs;
    std::vector<float> m_frameData; // a corner's point and normal, for the frame shown
    unsigned m_frameBuffer = 0;     // points and normals
    unsigned m_texCoordBuffer = 0;
    std::vector<unsigned> m_textures; // a picture's texture, 0 where it has none
};
