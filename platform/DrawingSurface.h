// DrawingSurface: the picture-box drawing model every graph, timeline, printed
// page and plot of the program draws through.
//
// Coordinates. A surface has a device (an image, a printer page) measured in
// device pixels, and a user coordinate system mapped onto it:
//   device x = (x - scaleLeft) * deviceWidth / scaleWidth
//   device y = (y - scaleTop) * deviceHeight / scaleHeight
// In a fixed scale mode (twips, points, pixels, inches, ...) scaleLeft and
// scaleTop are 0 and the scale extents are the device extents in that unit; in
// the user mode they are whatever scale() or the four setters gave, kept when
// the device is resized. A negative scaleHeight gives an upward y axis; text
// always stays upright on the device whatever the signs.
//
// Outer size. width() and height() are the device extents in twips (1440 to the
// inch), from the device's resolution (screen: its logical DPI, 15 twips a
// pixel at 96 DPI).
//
// Colours cross the interface as 32-bit values with red in the low byte, green
// in the second and blue in the third (255 pure red, 16711680 pure blue). A
// value with the high bit set names a system colour (0x80000012 button text),
// resolved from the application palette.
//
// Pens and fills. Lines, outlines and polygon edges use the draw width in
// device pixels and the draw style. Box outlines, circles and polygons fill
// their inside with the fill colour in the fill style (transparent by default);
// filledBox() paints border and inside in one colour whatever the fill style.
//
// Current position. line(), lineTo(), box() and filledBox() leave it at their
// second corner, circle() at the centre, print() at the start of the next text
// line (or at the end of the text when asked), polygon() leaves it alone.
//
// Back ends (one class each): ImageSurface (an off-screen image a window shows
// in its paint event), PrinterSurface (any paged device: QPrinter, QPdfWriter)
// and RecordingSurface (tests: records every primitive, fixed text metrics).
// Every primitive reaches the back end as one DrawOp carrying both the user and
// the device coordinates, so recorders and painters see the same numbers.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygon>
#include <QSizeF>
#include <QString>

class DrawingSurface;

namespace Surface {

// Units of a surface's coordinate system; the numbers are the classic ones.
enum class ScaleMode : int {
    User = 0,
    Twips = 1,
    Points = 2,
    Pixels = 3,
    Characters = 4, // 120 twips wide, 240 twips high
    Inches = 5,
    Millimetres = 6,
    Centimetres = 7,
};

enum class DrawStyle : int {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Invisible = 5,
    InsideSolid = 6, // drawn as solid
};

enum class FillStyle : int {
    Solid = 0,
    Transparent = 1,
    HorizontalLine = 2,
    VerticalLine = 3,
    UpwardDiagonal = 4,   // "/" hatch
    DownwardDiagonal = 5, // "\" hatch
    Cross = 6,
    DiagonalCross = 7,
};

// The 32-bit colour value as a QColor (system colours from the palette).
[[nodiscard]] QColor toQColor(qint32 colour);
// A QColor as a 32-bit colour value (alpha dropped).
[[nodiscard]] qint32 fromQColor(const QColor& colour);
// The colour value of red, green and blue 0 to 255 each.
[[nodiscard]] constexpr qint32 rgb(int red, int green, int blue)
{
    return qint32((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// The font state of a surface.
struct Font {
    QString name = QStringLiteral("Arial"); // family
    double size = 8.25;                     // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// One primitive as the back end receives it.
struct DrawOp {
    enum class Kind {
        Clear,       // whole device in backColour
        Line,        // p1 to p2
        Box,         // outline p1-p2, inside per fillStyle/fillColour
        FilledBox,   // p1-p2, border and inside in colour
        Circle,      // centre p1, radius in horizontal user units
        Polygon,     // devicePoints, edges in colour, inside per fillStyle/fillColour
        Text,        // text with its top-left corner at p1
        RotatedText, // text at devicePoints[0], turned angle degrees anticlockwise
    };
    Kind kind = Kind::Line;
    QPointF p1, p2;           // user coordinates
    QPointF device1, device2; // the same in device pixels
    double radius = 0;        // Circle: user units (horizontal)
    double deviceRadius = 0;  // Circle: device pixels
    QPolygon devicePoints;    // Polygon vertices, RotatedText anchor
    qint32 colour = 0;        // line, border or text colour
    qint32 fillColour = 0;    // inside of Box, Circle, Polygon
    Surface::FillStyle fillStyle = Surface::FillStyle::Transparent;
    int drawWidth = 1; // device pixels
    Surface::DrawStyle drawStyle = Surface::DrawStyle::Solid;
    QString text;                // Text, RotatedText
    Surface::Font font;          // Text, RotatedText
    bool fontTransparent = true; // Text: false paints the text cell in backColour
    qint32 backColour = 0;       // Clear; Text background when not transparent
    double angle = 0;            // RotatedText: degrees, anticlockwise
};

} // namespace Surface

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // --- the device ---------------------------------------------------------
    // Device extents in pixels, and the outer size in twips.
    [[nodiscard]] virtual int deviceWidth() const = 0;
    [[nodiscard]] virtual int deviceHeight() const = 0;
    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;
    // Twips per device pixel, horizontally and vertically.
    [[nodiscard]] double twipsPerPixelX() const { return 1440.0 / dpiX(); }
    [[nodiscard]] double twipsPerPixelY() const { return 1440.0 / dpiY(); }
    // True for a printer page.
    [[nodiscard]] virtual bool isPrinter() const { return false; }

    // --- the coordinate system ----------------------------------------------
    [[nodiscard]] Surface::ScaleMode scaleMode() const { return m_mode; }
    // A fixed mode puts the origin at the top-left corner in that unit; User
    // keeps the present numbers as the user scale.
    void setScaleMode(Surface::ScaleMode mode);
    [[nodiscard]] double scaleLeft() const;
    [[nodiscard]] double scaleTop() const;
    [[nodiscard]] double scaleWidth() const;
    [[nodiscard]] double scaleHeight() const;
    // Each setter switches to the user mode, keeping the other three numbers.
    void setScaleLeft(double value);
    void setScaleTop(double value);
    void setScaleWidth(double value);
    void setScaleHeight(double value);
    // User scale with (x1, y1) at the top-left and (x2, y2) at the bottom-right
    // corner of the device; y2 < y1 gives an upward y axis.
    void scale(double x1, double y1, double x2, double y2);
    // Back to twips with the origin at the top-left corner.
    void resetScale() { setScaleMode(Surface::ScaleMode::Twips); }

    // User coordinates to device pixels (fractions kept) and back. A zero
    // scale extent maps everything onto the device's left or top edge.
    [[nodiscard]] QPointF toDevice(double x, double y) const;
    [[nodiscard]] QPointF fromDevice(double deviceX, double deviceY) const;
    // User units per device pixel along each axis, signed like the axis.
    [[nodiscard]] double unitsPerPixelX() const;
    [[nodiscard]] double unitsPerPixelY() const;

    // --- state --------------------------------------------------------------
    [[nodiscard]] double currentX() const { return m_currentX; }
    [[nodiscard]] double currentY() const { return m_currentY; }
    void setCurrentX(double x) { m_currentX = x; }
    void setCurrentY(double y) { m_currentY = y; }

    [[nodiscard]] qint32 foreColor() const { return m_foreColor; }
    void setForeColor(qint32 colour) { m_foreColor = colour; }
    [[nodiscard]] qint32 backColor() const { return m_backColor; }
    void setBackColor(qint32 colour) { m_backColor = colour; }
    [[nodiscard]] qint32 fillColor() const { return m_fillColor; }
    void setFillColor(qint32 colour) { m_fillColor = colour; }
    [[nodiscard]] Surface::FillStyle fillStyle() const { return m_fillStyle; }
    void setFillStyle(Surface::FillStyle style) { m_fillStyle = style; }
    [[nodiscard]] Surface::DrawStyle drawStyle() const { return m_drawStyle; }
    void setDrawStyle(Surface::DrawStyle style) { m_drawStyle = style; }
    // Pen width in device pixels, at least 1.
    [[nodiscard]] int drawWidth() const { return m_drawWidth; }
    void setDrawWidth(int pixels) { m_drawWidth = pixels < 1 ? 1 : pixels; }

    [[nodiscard]] const Surface::Font& font() const { return m_font; }
    void setFont(const Surface::Font& font) { m_font = font; }
    [[nodiscard]] QString fontName() const { return m_font.name; }
    void setFontName(const QString& name) { m_font.name = name; }
    [[nodiscard]] double fontSize() const { return m_font.size; }
    void setFontSize(double points) { m_font.size = points; }
    [[nodiscard]] bool fontBold() const { return m_font.bold; }
    void setFontBold(bool on) { m_font.bold = on; }
    [[nodiscard]] bool fontItalic() const { return m_font.italic; }
    void setFontItalic(bool on) { m_font.italic = on; }
    [[nodiscard]] bool fontUnderline() const { return m_font.underline; }
    void setFontUnderline(bool on) { m_font.underline = on; }
    // True (the default): text is drawn without painting its background.
    [[nodiscard]] bool fontTransparent() const { return m_fontTransparent; }
    void setFontTransparent(bool on) { m_fontTransparent = on; }

    // --- drawing ------------------------------------------------------------
    // Paint the whole device in the back colour; the current position goes to 0, 0.
    void clear();
    // A line in the given colour (the fore colour when none).
    void line(double x1, double y1, double x2, double y2);
    void line(double x1, double y1, double x2, double y2, qint32 colour);
    // A line from the current position.
    void lineTo(double x2, double y2);
    void lineTo(double x2, double y2, qint32 colour);
    // A rectangle outline, its inside filled by the fill style and colour.
    void box(double x1, double y1, double x2, double y2);
    void box(double x1, double y1, double x2, double y2, qint32 colour);
    // A rectangle painted solid, border and inside, in the colour.
    void filledBox(double x1, double y1, double x2, double y2);
    void filledBox(double x1, double y1, double x2, double y2, qint32 colour);
    // A circle of a radius in horizontal user units, round on the device.
    void circle(double x, double y, double radius);
    void circle(double x, double y, double radius, qint32 colour);
    // A closed polygon through device pixels: edges in the fore colour, inside
    // by the fill style and colour.
    void polygon(const QPolygon& devicePoints);

    // Text with its top-left corner at the current position. Afterwards the
    // position is at the start of the next line (x = scaleLeft), or at the end
    // of the text, same line, when stayOnLine is true. Line breaks in the text
    // start new lines at the same left edge.
    void print(const QString& text, bool stayOnLine = false);
    // Text turned by angle degrees anticlockwise, its start at a device point;
    // the current position does not move.
    void printRotated(const QString& text, double angle, int deviceX, int deviceY);
    // The extent of a text in user units, signed like the axes; a text with
    // line breaks is as wide as its widest line and as high as all its lines.
    [[nodiscard]] double textWidth(const QString& text) const;
    [[nodiscard]] double textHeight(const QString& text) const;

protected:
    // Device resolution in pixels per inch.
    [[nodiscard]] virtual double dpiX() const = 0;
    [[nodiscard]] virtual double dpiY() const = 0;
    // The width and height of one line of text in device pixels.
    [[nodiscard]] virtual QSizeF measureText(
        const QString& line, const Surface::Font& font) const = 0;
    // Draw (or record) one primitive.
    virtual void render(const Surface::DrawOp& op) = 0;

private:
    [[nodiscard]] Surface::DrawOp newOp(Surface::DrawOp::Kind kind, qint32 colour) const;
    void rectangle(
        Surface::DrawOp::Kind kind, double x1, double y1, double x2, double y2, qint32 colour);
    [[nodiscard]] double unitsPerTwip() const; // fixed modes other than pixels and characters

    Surface::ScaleMode m_mode = Surface::ScaleMode::Twips;
    double m_left = 0, m_top = 0, m_width = 1, m_height = 1; // user scale
    double m_currentX = 0, m_currentY = 0;
    qint32 m_foreColor = 0;        // black
    qint32 m_backColor = 0xFFFFFF; // white
    qint32 m_fillColor = 0;        // black
    Surface::FillStyle m_fillStyle = Surface::FillStyle::Transparent;
    Surface::DrawStyle m_drawStyle = Surface::DrawStyle::Solid;
    int m_drawWidth = 1;
    Surface::Font m_font;
    bool m_fontTransparent = true;
};
