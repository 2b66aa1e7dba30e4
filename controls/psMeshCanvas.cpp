// The buffer objects of OpenGL 1.5, which libGL exports; declared before
// the canvas's header brings in GL/gl.h.
#define GL_GLEXT_PROTOTYPES 1

#include "controls/psMeshCanvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include <wx/dcclient.h>

#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
constexpr double Pi = 3.14159265358979323846;
// The view's height, in degrees.
constexpr double FieldOfView = 40;
// Orbit clamps pitch to ±89 degrees, so the view never tips over the top or bottom of the model.
constexpr double MaxPitch = 89;

// The constructor and IsAvailable share these attributes, so the availability check tests the same
// RGBA, double-buffered, 24-bit-depth format the canvas asks for.
wxGLAttributes CanvasAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

// Maps a 0–255 colour byte to OpenGL's 0–1 range: 255 gives 1.0 and 128 gives about 0.502.
float Channel(unsigned char value)
{
    return value / 255.0f;
}
} // namespace

psMeshCanvas::psMeshCanvas(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxGLCanvas(parent, CanvasAttributes(), id, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE, name)
{
    Bind(wxEVT_PAINT, &psMeshCanvas::OnPaint, this);
    // The picture covers every pixel: no background to erase first.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_LEFT_DOWN, &psMeshCanvas::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &psMeshCanvas::OnMouse, this);
    Bind(wxEVT_MOTION, &psMeshCanvas::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &psMeshCanvas::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &psMeshCanvas::OnCaptureLost, this);
}

// Releasing a held capture here keeps the mouse from staying captured by a window that no longer
// exists.
psMeshCanvas::~psMeshCanvas()
{
    if (HasCapture())
        ReleaseMouse();
    // The context takes its buffers and textures with it.
}

bool psMeshCanvas::IsAvailable()
{
    return wxGLCanvas::IsDisplaySupported(CanvasAttributes());
}

// GL work is only marked as pending here and done in the next Draw, after Begin has made the
// context current. The frame and view angles restart, and Frame refits the camera.
void psMeshCanvas::SetShape(std::shared_ptr<const psMeshShape> shape)
{
    m_shape = std::move(shape);
    m_uploaded = false;
    m_frameStale = true;
    m_frame = 0;
    m_yaw = 0;
    m_pitch = 0;
    Frame();
}

// The frame is clamped to the shape: with 10 frames, 15 becomes 9. With no shape or no frames it
// is 0. An unchanged frame causes no redraw.
void psMeshCanvas::SetFrame(uint32_t frame)
{
    if (m_shape && m_shape->Frames > 0)
        frame = std::min(frame, m_shape->Frames - 1);
    else
        frame = 0;
    if (frame == m_frame)
        return;
    m_frame = frame;
    m_frameStale = true;
    Refresh(false);
}

void psMeshCanvas::SetWireframe(bool wireframe)
{
    m_wireframe = wireframe;
    Refresh(false);
}

// Fits the camera to the bounding box of the current frame's points. The box midpoint is the
// centre and half the diagonal is the radius: a box from (0,0,0) to (2,2,2) gives centre (1,1,1)
// and radius √3 ≈ 1.73.
void psMeshCanvas::Frame()
{
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    bool any = false;
    if (m_shape && m_frame < m_shape->Frames)
    {
        const float* point = m_shape->Points.data() + size_t(m_frame) * m_shape->FramePoints * 3;
        for (uint32_t i = 0; i < m_shape->FramePoints; ++i, point += 3)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = any ? std::min(low[axis], point[axis]) : point[axis];
                high[axis] = any ? std::max(high[axis], point[axis]) : point[axis];
            }
            any = true;
        }
    }
    float squared = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        m_centre[axis] = (low[axis] + high[axis]) / 2;
        const float half = (high[axis] - low[axis]) / 2;
        squared += half * half;
    }
    m_radius = std::sqrt(squared);
    // An empty or one-point frame gives radius 0. A NaN also fails the > test, and both fall back
    // to 1.
    if (!(m_radius > 1e-6f) || !std::isfinite(m_radius))
        m_radius = 1;
    // The sphere round the frame within the narrower of the view's angles.
    const wxSize size = GetClientSize();
    double angle = FieldOfView / 2 * Pi / 180;
    // The half-angle is 20° vertically. In a window narrower than it is tall, the horizontal
    // half-angle is used instead: 200×400 gives atan(0.364·0.5) ≈ 10.3°.
    if (size.x > 0 && size.y > 0 && size.x < size.y)
        angle = std::atan(std::tan(angle) * size.x / size.y);
    // At this distance the bounding sphere just touches the view's edges: radius 1 at 20° gives
    // 1/0.342 ≈ 2.92.
    m_distance = m_radius / std::sin(angle);
    Refresh(false);
}

void psMeshCanvas::Orbit(double yawDegrees, double pitchDegrees)
{
    // fmod keeps yaw within (-360, 360), with the sign of the sum.
    m_yaw = std::fmod(m_yaw + yawDegrees, 360.0);
    m_pitch = std::clamp(m_pitch + pitchDegrees, -MaxPitch, MaxPitch);
    Refresh(false);
}

void psMeshCanvas::Zoom(double factor)
{
    // Zero, negative and NaN factors all fail this test and change nothing.
    if (!(factor > 0))
        return;
    // The camera stays between 0.05 and 100 radii from the centre.
    m_distance = std::clamp(m_distance * factor, double(m_radius) * 0.05, double(m_radius) * 100);
    Refresh(false);
}

// A hidden window returns false and leaves m_error as it was. The context is made on first use; if
// OpenGL cannot draw, m_error explains why.
bool psMeshCanvas::Begin()
{
    if (!IsShownOnScreen())
        return false;
    if (!m_context)
    {
        m_context = std::make_unique<wxGLContext>(this);
        if (!m_context->IsOK())
        {
            m_error = "OpenGL cannot draw on this display";
            return false;
        }
    }
    if (!m_context->IsOK() || !SetCurrent(*m_context))
    {
        m_error = "OpenGL cannot draw on this display";
        return false;
    }
    m_error.clear();
    return true;
}

// Only Upload calls this, from inside Draw after Begin, so the GL deletes run with the context
// current.
void psMeshCanvas::ReleaseGl()
{
    if (m_frameBuffer)
        glDeleteBuffers(1, &m_frameBuffer);
    if (m_texCoordBuffer)
        glDeleteBuffers(1, &m_texCoordBuffer);
    m_frameBuffer = m_texCoordBuffer = 0;
    for (unsigned texture : m_textures)
        if (texture)
            glDeleteTextures(1, &texture);
    m_textures.clear();
    m_cornerPoints.clear();
    m_runs.clear();
    m_frameData.clear();
}

void psMeshCanvas::Upload()
{
    ReleaseGl();
    m_uploaded = true;
    m_frameStale = true;
    if (!m_shape)
        return;
    const psMeshShape& shape = *m_shape;
    // Each triangle needs three corners, a texture entry and six texture coordinates. The
    // INT_MAX/3 limit keeps corner counts within the int of Run and glDrawArrays.
    const size_t triangles = std::min(shape.Corners.size() / 3, shape.Textures.size());
    if (triangles > size_t(INT_MAX) / 3 || shape.TexCoords.size() < triangles * 6)
    {
        m_error = "The mesh has too many triangles to draw";
        return;
    }
    // Triangles of one picture next to each other, in their order.
    std::vector<uint32_t> order(triangles);
    // The stable sort by texture index groups triangles so each run binds one texture: textures
    // [2,0,2,0] give order [1,3,0,2] and runs {0, first 0, count 6} and {2, first 6, count 6}.
    // Out-of-range indices are sorted by their raw value, so several -1 runs can occur.
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return shape.Textures[a] < shape.Textures[b]; });
    m_cornerPoints.reserve(triangles * 3);
    std::vector<float> texCoords;
    texCoords.reserve(triangles * 6);
    for (uint32_t triangle : order)
    {
        int texture = shape.Textures[triangle];
        if (texture < 0 || size_t(texture) >= shape.Pictures.size())
            texture = -1;
        if (m_runs.empty() || m_runs.back().Texture != texture)
            m_runs.push_back({texture, int(m_cornerPoints.size()), 0});
        m_runs.back().Count += 3;
        for (int corner = 0; corner < 3; ++corner)
        {
            const size_t at = size_t(triangle) * 3 + corner;
            // Corner indices are clamped to the frame's last point, so every corner reads within
            // the frame's points.
            m_cornerPoints.push_back(std::min(shape.Corners[at], shape.FramePoints - 1));
            texCoords.push_back(shape.TexCoords[at * 2]);
            texCoords.push_back(shape.TexCoords[at * 2 + 1]);
        }
    }
    // Texture coordinates do not change between frames and go up once. The frame buffer is only
    // created here; UploadFrame fills it.
    glGenBuffers(1, &m_texCoordBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_texCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(texCoords.size() * sizeof(float)), texCoords.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_frameBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Each picture index has one texture slot, and 0 marks a picture that was skipped.
    m_textures.assign(shape.Pictures.size(), 0);
    for (size_t i = 0; i < shape.Pictures.size(); ++i)
    {
        const psMeshShape::Texture& picture = shape.Pictures[i];
        // A picture the GPU cannot take leaves its faces grey.
        if (picture.Width == 0 || picture.Height == 0 || picture.Width > unsigned(largest) ||
            picture.Height > unsigned(largest) ||
            picture.Rgba.size() < size_t(picture.Width) * picture.Height * 4)
            continue;
        glGenTextures(1, &m_textures[i]);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(picture.Width), GLsizei(picture.Height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, picture.Rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Expands each corner into six floats: its position, then its triangle's normal. The normal is the
// normalised cross product of two edges, so the three corners share it and faces look flat. A
// degenerate triangle gets a zero normal. The layout matches the six-float stride used in Draw.
void psMeshCanvas::UploadFrame()
{
    m_frameStale = false;
    if (!m_shape || m_cornerPoints.empty() || m_shape->Frames == 0)
        return;
    const float* points = m_shape->Points.data() + size_t(m_frame) * m_shape->FramePoints * 3;
    m_frameData.resize(m_cornerPoints.size() * 6);
    float* out = m_frameData.data();
    for (size_t corner = 0; corner < m_cornerPoints.size(); corner += 3)
    {
        const float* a = points + size_t(m_cornerPoints[corner]) * 3;
        const float* b = points + size_t(m_cornerPoints[corner + 1]) * 3;
        const float* c = points + size_t(m_cornerPoints[corner + 2]) * 3;
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                      u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& value : n)
            value = length > 0 && std::isfinite(length) ? value / length : 0;
        for (const float* p : {a, b, c})
        {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = n[0];
            out[4] = n[1];
            out[5] = n[2];
            out += 6;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_frameBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_frameData.size() * sizeof(float)),
                 m_frameData.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void psMeshCanvas::Draw()
{
    if (!m_uploaded)
        Upload();
    if (m_frameStale)
        UploadFrame();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, std::max(size.x, 1), std::max(size.y, 1));
    glClearColor(Channel(Background[0]), Channel(Background[1]), Channel(Background[2]), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The count rises even when there is nothing to draw.
    ++m_draws;
    if (m_runs.empty())
        return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = size.y > 0 ? double(size.x) / size.y : 1;
    // The near plane stays at least 1% of the distance, so it never reaches zero when the camera
    // is inside the sphere. With distance 2.92 and radius 1: near 0.92, far 4.92.
    const double nearest = std::max(m_distance - 2 * m_radius, m_distance * 0.01);
    const double farthest = m_distance + 2 * m_radius;
    const double top = nearest * std::tan(FieldOfView / 2 * Pi / 180);
    glFrustum(-top * aspect, top * aspect, -top, top, nearest, farthest);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The light sits at the eye and shines along the view.
    const GLfloat direction[4] = {0, 0, 1, 0};
    // The light is placed while the model-view is still the identity, so it stays fixed to the eye
    // as the model turns. The w of 0 makes it directional.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    // Read from the bottom up: the model is moved so its centre is at the origin, yawed about y,
    // pitched about x, then pushed back by the distance.
    glTranslated(0, 0, -m_distance);
    glRotated(m_pitch, 1, 0, 0);
    glRotated(m_yaw, 0, 1, 0);
    glTranslatef(-m_centre[0], -m_centre[1], -m_centre[2]);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, m_frameBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Positions start at offset 0 and normals at offset 3 floats, both with the six-float stride
    // of m_frameData.
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    if (m_wireframe)
    {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3ub(Wire[0], Wire[1], Wire[2]);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_cornerPoints.size()));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    else
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
        // Texture coordinates come from the second buffer, two packed floats per corner, in the
        // same corner order as m_cornerPoints.
        glBindBuffer(GL_ARRAY_BUFFER, m_texCoordBuffer);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

        // Ambient everywhere, the rest from the light at the eye: a face
        // seen straight on gets the whole of its colour.
        const GLfloat ambient[4] = {Ambient, Ambient, Ambient, 1};
        const GLfloat diffuse[4] = {1 - Ambient, 1 - Ambient, 1 - Ambient, 1};
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Only masked pictures enable the alpha test: their texels with alpha below 0.5 are not
        // drawn.
        glAlphaFunc(GL_GEQUAL, 0.5f);
        for (const Run& run : m_runs)
        {
            // Upload ensures Texture is -1 or a valid picture index. Either -1 or a skipped
            // picture's 0 draws grey.
            const unsigned texture = run.Texture >= 0 ? m_textures[size_t(run.Texture)] : 0;
            if (texture)
            {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, texture);
                // White leaves GL_MODULATE showing the texel colours, scaled only by the lighting.
                glColor3ub(255, 255, 255);
                if (m_shape->Pictures[size_t(run.Texture)].Masked)
                    glEnable(GL_ALPHA_TEST);
                else
                    glDisable(GL_ALPHA_TEST);
            }
            else
            {
                glDisable(GL_TEXTURE_2D);
                glDisable(GL_ALPHA_TEST);
                glColor3ub(Grey[0], Grey[1], Grey[2]);
            }
            glDrawArrays(GL_TRIANGLES, run.First, run.Count);
        }
        // These states are reset so the next draw, including a wireframe one, starts without
        // lighting or texturing.
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool psMeshCanvas::DrawNow()
{
    if (!Begin())
        return false;
    Draw();
    glFinish();
    SwapBuffers();
    return true;
}

// Draws into the back buffer and reads it before swapping. Tight packing makes a row width×3
// bytes: a width of 101 gives 303 bytes, with no padding to 304.
wxImage psMeshCanvas::Snapshot()
{
    if (!Begin())
        return wxImage();
    Draw();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    std::vector<unsigned char> pixels(size_t(size.x) * size.y * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    wxImage image(size.x, size.y, false);
    // OpenGL's rows go up from the bottom.
    const size_t row = size_t(size.x) * 3;
    // Copies the rows in reverse so the image's first row is the top of the picture.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(pixels.data() + size_t(size.y - 1 - y) * row, row, image.GetData() + y * row);
    SwapBuffers();
    return image;
}

void psMeshCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (Begin())
    {
        Draw();
        SwapBuffers();
    }
}

void psMeshCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
    {
        const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
        // One notch (rotation 120, delta 120) gives a factor of 0.85, moving closer; the other
        // direction gives 1/0.85 ≈ 1.18. A delta of 0 is taken as 120.
        Zoom(std::pow(0.85, double(event.GetWheelRotation()) / delta));
        return;
    }
    if (event.LeftDown())
    {
        SetFocus();
        // Capturing the mouse keeps motion events arriving while the drag leaves the window.
        m_dragFrom = event.GetPosition();
        if (!HasCapture())
            CaptureMouse();
    }
    else if (event.LeftUp())
    {
        if (HasCapture())
            ReleaseMouse();
    }
    else if (event.Dragging() && event.LeftIsDown())
    {
        const wxPoint to = event.GetPosition();
        Orbit((to.x - m_dragFrom.x) * DragDegrees, (to.y - m_dragFrom.y) * DragDegrees);
        // Each motion turns the model by the pixels moved times DragDegrees. Moving the start
        // point makes the next turn relative to this position.
        m_dragFrom = to;
    }
    // Skipping passes the event on to other handlers and default processing.
    event.Skip();
}

// There is nothing to undo here: the next left press resets m_dragFrom.
void psMeshCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {}
