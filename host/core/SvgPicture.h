// What a graphics window recorded, as an SVG picture a browser opens: meshes as wireframe
// paths (edges joined into runs, those that fall on one pixel dropped, shared edges written
// once) or vertex ticks, polylines, and text where the window put it, in the colours it was
// drawn in, over a viewport-grey background, with a caption. Every text is XML-escaped; the
// picture holds no script, no style sheet and no reference to anything outside it.
#pragma once

#include <cstdint>
#include <string>

class GraphicsWindow;

namespace hostcore {

// `caption` is shown at the top left and as the picture's title.
std::string SvgPicture(const GraphicsWindow& gw, const std::wstring& caption);

// `text` as XML character data or attribute value: the five special characters as entities,
// characters XML does not allow as U+FFFD.
std::string XmlEscape(const std::wstring& text);

}  // namespace hostcore
