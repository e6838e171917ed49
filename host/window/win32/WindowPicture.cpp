// The real windows pictured as the window system draws them: the window's client area (a
// dialog's or rollout's face with every control on it) copied into a DIB section and written
// as a PNG. The window draws itself into the bitmap (PrintWindow), then each visible control,
// bottom of the z-order first, prints itself (WM_PRINT) into a bitmap of its own that starts as
// the pixels beneath it, which is copied into place; so a picture is whole whether the window
// is covered, scrolled out of its panel or already hidden by EndDialog, and on a system whose
// PrintWindow draws the window's background only. A picture that still shows no drawing, or
// a spot nothing drew, falls back to the pixels on the screen while the window is shown.
#include <cstdint>
#include <string>
#include <vector>

#include "host/PngImage.h"
#include "host/SystemWindows.h"
#include "host/core/UserInput.h"

namespace {

// A colour no dialog draws: a pixel left so was drawn by nothing.
constexpr std::uint32_t kUndrawn = 0x00FF00FF;
constexpr UINT kPrintAll = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND;

// A 32-bit top-down DIB section selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // rows top to bottom
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        if (dc_)
            bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        if (bitmap_)
            old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        if (old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ready() const { return old_ != nullptr && bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(std::uint32_t colour) {
        GdiFlush();
        for (std::size_t i = 0, n = Count(); i < n; ++i)
            bits_[i] = colour;
    }
    // Drawn everywhere, and not all in one colour.
    bool Drawn() const {
        GdiFlush();
        bool varied = false;
        for (std::size_t i = 0, n = Count(); i < n; ++i) {
            const std::uint32_t rgb = bits_[i] & 0xFFFFFF;
            if (rgb == kUndrawn)
                return false;
            varied = varied || rgb != (bits_[0] & 0xFFFFFF);
        }
        return varied;
    }
    png::Image Image() const {
        GdiFlush();
        png::Image image{
            static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_), false, {}};
        image.pixels.reserve(Count() * 3);
        for (std::size_t i = 0, n = Count(); i < n; ++i) {
            const std::uint32_t bgrx = bits_[i];
            image.pixels.push_back(static_cast<std::uint8_t>(bgrx >> 16));
            image.pixels.push_back(static_cast<std::uint8_t>(bgrx >> 8));
            image.pixels.push_back(static_cast<std::uint8_t>(bgrx));
        }
        return image;
    }

private:
    std::size_t Count() const { return std::size_t(width_) * std::size_t(height_); }

    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// The visible children of `parent`, bottom of the z-order first (the order they are drawn in).
std::vector<HWND> VisibleChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE)
            children.insert(children.begin(), c);
    return children;
}

// Each child prints itself into a bitmap of its own at its origin (controls clip their drawing
// to their own rectangle in device units, so a moved viewport origin would cut them off),
// over the pixels beneath it (group boxes and labels draw no background of their own), then
// its children; the result is copied to its place in `canvas`, whose top left is `origin` in
// screen coordinates.
void PrintChildren(HWND parent, Canvas& canvas, POINT origin) {
    for (HWND child : VisibleChildren(parent)) {
        RECT r{};
        GetWindowRect(child, &r);
        const int x = r.left - origin.x, y = r.top - origin.y;
        Canvas own(r.right - r.left, r.bottom - r.top);
        if (!own.Ready())
            continue;
        BitBlt(own.Dc(), 0, 0, own.Width(), own.Height(), canvas.Dc(), x, y, SRCCOPY);
        SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(own.Dc()), kPrintAll);
        PrintChildren(child, own, POINT{r.left, r.top});
        BitBlt(canvas.Dc(), x, y, own.Width(), own.Height(), own.Dc(), 0, 0, SRCCOPY);
    }
}

// The window's client area drawn by the window and its controls.
bool ByPrinting(HWND window, Canvas& canvas) {
    canvas.Fill(kUndrawn);
    PrintWindow(window, canvas.Dc(), PW_CLIENTONLY);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    PrintChildren(window, canvas, origin);
    return canvas.Drawn();
}

// The client area's pixels on the screen, while the window is shown.
bool ByScreen(HWND window, Canvas& canvas) {
    if (!IsWindowVisible(window))
        return false;
    canvas.Fill(kUndrawn);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const HDC screen = GetDC(window);
    if (!screen)
        return false;
    const BOOL copied =
        BitBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    return copied && canvas.Drawn();
}

}  // namespace

namespace hostcore {

PictureFormat DialogPictureFormat() {
    return PictureFormat::Png;
}

std::string DialogPicture(HWND window) {
    RECT client{};
    if (!IsWindow(window) || !GetClientRect(window, &client) || client.right <= 0 ||
        client.bottom <= 0)
        return {};
    Canvas canvas(client.right, client.bottom);
    if (canvas.Ready() && (ByPrinting(window, canvas) || ByScreen(window, canvas)))
        return png::Encode(canvas.Image());
    return {};
}

}  // namespace hostcore
