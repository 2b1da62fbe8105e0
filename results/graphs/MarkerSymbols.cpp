// MarkerSymbols: the marker frame and the shape catalogue.
#include "results/graphs/MarkerSymbols.h"

#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"

#include <QPolygon>

#include <vector>

namespace RenderGraph {

namespace {

using Surface::FillStyle;

// A point of a shape in the marker's own frame, where 1 is the half-size. Every vertex in the
// catalogue lies between -1 and 1 on both axes, so each shape fits the square of corners (-1, 1)
// and (1, -1).
struct Vertex {
    double a, b;
};

// One part of a shape, drawn in order.
struct Part {
    // The kind picks the surface call in DrawSymbol's draw. Segment is a line, Rect and FilledRect
    // are a box between two opposite corners, Circle and FilledCircle are a circle round the
    // marker centre, and Poly and FilledPoly are a polygon in device pixels.
    enum Kind { Segment, Rect, FilledRect, Circle, FilledCircle, Poly, FilledPoly } kind;
    // For circles only v[0].a is read, as the radius factor; the centre is always the marker's own
    // point.
    std::vector<Vertex> v; // two corners, the ends, the vertices; Circle: {k, 0}
};

using Shape = std::vector<Part>;

// These builders only pack a kind with its points and check nothing. draw reads v[0] and v[1] of a
// Segment or box part directly, so such a part needs two vertices.
[[nodiscard]] Part seg(Vertex p, Vertex q)
{
    return {Part::Segment, {p, q}};
}
[[nodiscard]] Part rect(Vertex p, Vertex q)
{
    return {Part::Rect, {p, q}};
}
[[nodiscard]] Part frect(Vertex p, Vertex q)
{
    return {Part::FilledRect, {p, q}};
}
[[nodiscard]] Part circ(double k)
{
    return {Part::Circle, {{k, 0}}};
}
[[nodiscard]] Part fcirc(double k)
{
    return {Part::FilledCircle, {{k, 0}}};
}
[[nodiscard]] Part poly(std::vector<Vertex> v)
{
    return {Part::Poly, std::move(v)};
}
[[nodiscard]] Part fpoly(std::vector<Vertex> v)
{
    return {Part::FilledPoly, std::move(v)};
}

// The outlined full frame is the square marker itself. Most square shapes list it first and then
// fill some region inside it.
const Part square = rect({-1, 1}, {1, -1});
// Apex at the top centre with the base along the bottom edge; downV is its mirror, and diamondV
// runs clockwise from the top corner.
const std::vector<Vertex> upV = {{0, 1}, {-1, -1}, {1, -1}};
const std::vector<Vertex> downV = {{0, -1}, {-1, 1}, {1, 1}};
const std::vector<Vertex> diamondV = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

// Horizontal stroke, then vertical; cross holds the two diagonals.
[[nodiscard]] Shape plus()
{
    return {seg({-1, 0}, {1, 0}), seg({0, -1}, {0, 1})};
}
[[nodiscard]] Shape cross()
{
    return {seg({-1, -1}, {1, 1}), seg({1, -1}, {-1, 1})};
}
// Appends b's parts after a copy of a, so b's parts draw after a's.
[[nodiscard]] Shape join(Shape a, const Shape& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Returns the parts of one shape number in drawing order, all in one colour. Among the squares, 29
// to 32 fill the upper, right, lower and left half. 49 to 52 fill one quadrant each (top-right,
// bottom-right, bottom-left, top-left), and 53 to 56 fill every quadrant but that same one.
[[nodiscard]] Shape shapeOf(int n)
{
    // The three outlines are built on each call, whether the chosen case uses them or not.
    const Part up = poly(upV), down = poly(downV), diamond = poly(diamondV);
    switch (n) {
    // Circles.
    case 7:
        return join(plus(), {circ(1)});
    case 12:
        return {circ(0.5), circ(1)};
    case 13:
        return {fcirc(0.5), circ(1)};
    case 14:
        return {fcirc(1)};
    // Lines.
    case 5:
        return plus();
    case 6:
        return cross();
    case 11:
        return join(plus(), cross());
    // Squares.
    case 1:
        return {square};
    case 8:
        return join(plus(), {square});
    case 10:
        return join(cross(), {square});
    case 15:
        return {rect({-0.5, 0.5}, {0.5, -0.5}), square};
    case 16:
        return {frect({-0.5, 0.5}, {0.5, -0.5}), square};
    case 17:
        return {frect({-1, 1}, {1, -1})};
    case 29:
        return {square, frect({-1, 1}, {1, 0})};
    case 30:
        return {square, frect({0, 1}, {1, -1})};
    case 31:
        return {square, frect({-1, 0}, {1, -1})};
    case 32:
        return {square, frect({-1, 1}, {0, -1})};
    case 49:
        return {square, frect({0, 1}, {1, 0})};
    case 50:
        return {square, frect({0, 0}, {1, -1})};
    case 51:
        return {square, frect({-1, 0}, {0, -1})};
    case 52:
        return {square, frect({-1, 1}, {0, 0})};
    case 53:
        return {square, fpoly({{-1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, -1}, {-1, -1}})};
    case 54:
        return {square, fpoly({{-1, 1}, {1, 1}, {1, 0}, {0, 0}, {0, -1}, {-1, -1}})};
    case 55:
        return {square, fpoly({{-1, 1}, {1, 1}, {1, -1}, {0, -1}, {0, 0}, {-1, 0}})};
    case 56:
        return {square, fpoly({{0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 0}, {0, 0}})};
    // 57 and 58 fill two opposite quadrants. 60 to 63 fill the triangle from the top, right,
    // bottom or left edge to the centre, and 64 to 67 fill all but that triangle.
    case 57:
        return {square, frect({0, 1}, {1, 0}), frect({-1, 0}, {0, -1})};
    case 58:
        return {square, frect({-1, 1}, {0, 0}), frect({0, 0}, {1, -1})};
    case 59:
        return {square, fpoly(diamondV)};
    case 60:
        return {square, fpoly({{-1, 1}, {1, 1}, {0, 0}})};
    case 61:
        return {square, fpoly({{1, 1}, {1, -1}, {0, 0}})};
    case 62:
        return {square, fpoly({{-1, -1}, {1, -1}, {0, 0}})};
    case 63:
        return {square, fpoly({{-1, 1}, {-1, -1}, {0, 0}})};
    case 64:
        return {square, fpoly({{-1, 1}, {0, 0}, {1, 1}, {1, -1}, {-1, -1}})};
    case 65:
        return {square, fpoly({{-1, 1}, {1, 1}, {0, 0}, {1, -1}, {-1, -1}})};
    case 66:
        return {square, fpoly({{-1, 1}, {1, 1}, {1, -1}, {0, 0}, {-1, -1}})};
    case 67:
        return {square, fpoly({{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {0, 0}})};
    case 68:
        return {square, fpoly({{-1, 1}, {1, 1}, {0, 0}}), fpoly({{-1, -1}, {1, -1}, {0, 0}})};
    case 69:
        return {square, fpoly({{-1, 1}, {-1, -1}, {0, 0}}), fpoly({{1, 1}, {1, -1}, {0, 0}})};
    // Triangles, point up.
    case 2:
        return {up};
    case 18:
        return {poly({{0, 0.2}, {-0.4, -0.6}, {0.4, -0.6}}), up};
    case 19:
        return {fpoly({{0, 0.2}, {-0.4, -0.6}, {0.4, -0.6}}), up};
    case 20:
        return {up, fpoly({{0, -1}, {-0.5, 0}, {0.5, 0}})};
    case 21:
        return {fpoly(upV)};
    case 33:
        return {up, fpoly({{0, 1}, {0, -1}, {1, -1}})};
    case 34:
        return {up, fpoly({{0, 1}, {-1, -1}, {0, -1}})};
    case 37:
        return {up, fpoly({{0, 1}, {-0.5, 0}, {0.5, 0}})};
    case 38:
        return {up, fpoly({{0, 1}, {-0.5, 0}, {0, -1}, {1, -1}})};
    case 39:
        return {up, fpoly({{0.5, 0}, {0, -1}, {1, -1}})};
    case 40:
        return {up, fpoly({{-0.5, 0}, {-1, -1}, {1, -1}, {0.5, 0}})};
    case 41:
        return {up, fpoly({{-0.5, 0}, {-1, -1}, {0, -1}})};
    case 42:
        return {up, fpoly({{0, 1}, {-1, -1}, {0, -1}, {0.5, 0}})};
    // Triangles, point down.
    case 3:
        return {down};
    case 22:
        return {poly({{0, -0.2}, {-0.4, 0.6}, {0.4, 0.6}}), down};
    case 23:
        return {fpoly({{0, -0.2}, {-0.4, 0.6}, {0.4, 0.6}}), down};
    case 24:
        return {down, fpoly({{0, 1}, {-0.5, 0}, {0.5, 0}})};
    case 25:
        return {fpoly(downV)};
    case 35:
        return {down, fpoly({{0, -1}, {0, 1}, {1, 1}})};
    case 36:
        return {down, fpoly({{0, -1}, {-1, 1}, {0, 1}})};
    case 43:
        return {down, fpoly({{-0.5, 0}, {-1, 1}, {1, 1}, {0.5, 0}})};
    case 44:
        return {down, fpoly({{0, 1}, {0.5, 0}, {1, 1}})};
    case 45:
        return {down, fpoly({{0, -1}, {-0.5, 0}, {0, 1}, {1, 1}})};
    case 46:
        return {down, fpoly({{0, -1}, {-0.5, 0}, {0.5, 0}})};
    case 47:
        return {down, fpoly({{0, -1}, {-1, 1}, {0, 1}, {0.5, 0}})};
    case 48:
        return {down, fpoly({{-0.5, 0}, {-1, 1}, {0, 1}})};
    // Diamonds.
    case 4:
        return {diamond};
    // This diamond is four separate segments drawn in user units, so unlike the polygon diamonds
    // its corners do not pass through ScalePoint.
    case 9:
        return join(plus(),
            {seg({0, 1}, {1, 0}), seg({1, 0}, {0, -1}), seg({0, -1}, {-1, 0}),
                seg({-1, 0}, {0, 1})});
    case 26:
        return {poly({{0, 0.4}, {0.4, 0}, {0, -0.4}, {-0.4, 0}}), diamond};
    case 27:
        return {fpoly({{0, 0.4}, {0.4, 0}, {0, -0.4}, {-0.4, 0}}), diamond};
    case 28:
        return {fpoly(diamondV)};
    case 70:
        return {diamond, fpoly({{0, 1}, {1, 0}, {0, 0}})};
    case 71:
        return {diamond, fpoly({{1, 0}, {0, -1}, {0, 0}})};
    case 72:
        return {diamond, fpoly({{-1, 0}, {0, -1}, {0, 0}})};
    case 73:
        return {diamond, fpoly({{0, 1}, {-1, 0}, {0, 0}})};
    case 74:
        return {diamond, fpoly({{0, 1}, {0, 0}, {1, 0}, {0, -1}, {-1, 0}})};
    case 75:
        return {diamond, fpoly({{0, 1}, {1, 0}, {0, 0}, {0, -1}, {-1, 0}})};
    case 76:
        return {diamond, fpoly({{0, 1}, {1, 0}, {0, -1}, {0, 0}, {-1, 0}})};
    case 77:
        return {diamond, fpoly({{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 0}})};
    case 78:
        return {diamond, fpoly({{0, 1}, {1, 0}, {0, 0}}), fpoly({{-1, 0}, {0, -1}, {0, 0}})};
    case 79:
        return {diamond, fpoly({{1, 0}, {0, -1}, {0, 0}}), fpoly({{0, 1}, {-1, 0}, {0, 0}})};
    default:
        return {circ(1)}; // 0, 80 to 99, 101 to 255: the plain circle
    }
}

// Indexed by size class minus 1. For example, code 775 (0x0307) has high byte 3, so it picks
// sizeFactors[2] = 0.667 for shape 7.
constexpr float sizeFactors[9] = {0.333f, 0.5f, 0.667f, 0.8f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f};

} // namespace

// A plain linear map with no check of its own. With left 0, width 10, deviceLeft 0 and deviceWidth
// 200, x = 5 gives 100. A width or height of 0 divides by zero, which DrawSymbol rules out before
// calling.
QPoint ScalePoint(double x, double y, double left, double width, double top, double height,
    double deviceLeft, double deviceWidth, double deviceTop, double deviceHeight)
{
    const double dx = (x - left) * deviceWidth / width + deviceLeft;
    const double dy = (y - top) * deviceHeight / height + deviceTop;
    return {int(StringUtils::RoundHalfEven(dx)), int(StringUtils::RoundHalfEven(dy))};
}

void DrawSymbol(DrawingSurface& target, double x, double y, int code, qint32 colour, float size)
{
    const double left = target.scaleLeft(), width = target.scaleWidth();
    const double top = target.scaleTop(), height = target.scaleHeight();
    const double deviceWidth = target.deviceWidth(), deviceHeight = target.deviceHeight();
    // Without extent there is no ratio and no pixel conversion: nothing to draw.
    if (width == 0 || height == 0 || deviceWidth == 0 || deviceHeight == 0)
        return;

    // These three values are restored at the end. The draw width is saved only in the shape-100
    // branch, the one place that changes it.
    const qint32 savedFill = target.fillColor();
    const qint32 savedFore = target.foreColor();
    const FillStyle savedStyle = target.fillStyle();
    const Surface::ScaleMode mode = target.scaleMode();
    // r converts a horizontal half-size into vertical user units, so markers keep their
    // proportions on screen. Example: a surface 400 wide and 200 high with scale width 10 and
    // scale height -5 gives r = (400 × -5) / (200 × 10) = -1. A vertex with b = 1 then lands at y
    // + s, which is above the centre on that upward axis.
    const float r = mode == Surface::ScaleMode::Twips
        ? 1.0f
        : float((target.width() * height) / (target.height() * width));
    // The pixel extents are 0, 0, deviceWidth, deviceHeight; the user scale
    // is applied again from single-precision copies, as a user scale.
    target.scale(float(left), float(top), float(left + width), float(top + height));
    // Fill and fore colour are both set to the marker colour, so outlines and fills match. Each
    // part then sets the fill style it needs.
    target.setFillStyle(FillStyle::Transparent);
    target.setFillColor(colour);
    target.setForeColor(colour);

    // Only positive codes carry a size class. Example: 0x0512 has high byte 5, factor 1.0, and
    // shape 0x12 = 18. A high byte of 0 or of 10 to 255 leaves the size as given.
    float s = size;
    const int highByte = (code >> 8) & 0xFF;
    if (code > 0 && highByte >= 1 && highByte <= 9)
        s = size * sizeFactors[highByte - 1];
    // A negative code keeps its value as the shape. -1 then draws nothing, and any other negative
    // value falls through to shapeOf(0), the plain circle.
    const int shape = code > 0 ? (code & 0xFF) : code;

    // Vertex to user coordinates: horizontal by s, vertical by r × s, with b negated so positive b
    // is up on either axis direction.
    auto user = [&](const Vertex& v) { return QPointF(x + v.a * s, y - v.b * double(r) * s); };
    // Polygons need whole device points, so each vertex goes through ScalePoint with the device
    // origin at 0, 0.
    auto device = [&](const std::vector<Vertex>& vs) {
        QPolygon points;
        for (const Vertex& v : vs) {
            const QPointF p = user(v);
            points << ScalePoint(
                p.x(), p.y(), left, width, top, height, 0, deviceWidth, 0, deviceHeight);
        }
        return points;
    };
    // Lines, boxes and circles are drawn in user coordinates; only polygons are converted to
    // device pixels.
    auto draw = [&](const Part& part) {
        switch (part.kind) {
        case Part::Segment: {
            const QPointF p = user(part.v[0]), q = user(part.v[1]);
            target.line(p.x(), p.y(), q.x(), q.y(), colour);
            break;
        }
        case Part::Rect: {
            // The style is reset here because an earlier part of the same shape may have left it
            // Solid.
            target.setFillStyle(FillStyle::Transparent);
            const QPointF p = user(part.v[0]), q = user(part.v[1]);
            target.box(p.x(), p.y(), q.x(), q.y(), colour);
            break;
        }
        case Part::FilledRect: {
            const QPointF p = user(part.v[0]), q = user(part.v[1]);
            target.filledBox(p.x(), p.y(), q.x(), q.y(), colour);
            break;
        }
        case Part::Circle:
        case Part::FilledCircle:
            target.setFillStyle(
                part.kind == Part::FilledCircle ? FillStyle::Solid : FillStyle::Transparent);
            // The radius is in horizontal units (factor × s) and the centre is always (x, y),
            // whatever the part's vertices are.
            target.circle(x, y, part.v[0].a * s, colour);
            break;
        case Part::Poly:
        case Part::FilledPoly:
            target.setFillStyle(
                part.kind == Part::FilledPoly ? FillStyle::Solid : FillStyle::Transparent);
            target.polygon(device(part.v));
            break;
        }
    };

    // The filled square comes first, then a colour-0 outline at draw width 2 on top of it. The
    // previous draw width is put back afterwards.
    if (shape == 100) {
        const int savedWidth = target.drawWidth();
        target.setDrawWidth(2);
        draw(frect({-1, 1}, {1, -1}));
        target.setFillStyle(FillStyle::Transparent);
        const QPointF p = user({-1, 1}), q = user({1, -1});
        target.box(p.x(), p.y(), q.x(), q.y(), 0);
        target.setDrawWidth(savedWidth);
    } else if (shape != -1) {
        // Every shape number outside 1 to 79 reaches shapeOf as 0, and the default case draws that
        // as the plain circle.
        for (const Part& part : shapeOf(shape >= 1 && shape <= 79 ? shape : 0))
            draw(part);
    }

    // Only the colours and fill style are put back. The scale call above stays in effect as a user
    // scale.
    target.setFillColor(savedFill);
    target.setForeColor(savedFore);
    target.setFillStyle(savedStyle);
}

} // namespace RenderGraph
