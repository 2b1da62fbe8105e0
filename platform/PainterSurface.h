// PainterSurface: the part of the window and printer back ends that draws the
// surface's primitives with a QPainter on a paint device and measures text with
// that device's font metrics.
#pragma once

#include "platform/DrawingSurface.h"

#include <QFontMetricsF>
#include <QHash>

class QPainter;
class QPaintDevice;

class PainterSurface : public DrawingSurface {
public:
    [[nodiscard]] int deviceWidth() const override;
    [[nodiscard]] int deviceHeight() const override;

protected:
    // Neither pointer is owned; the painter is active on the device whenever
    // something is drawn. A null device measures nothing and has no extent.
    PainterSurface() = default;
    void attach(QPainter* painter, QPaintDevice* device);

    [[nodiscard]] double dpiX() const override;
    [[nodiscard]] double dpiY() const override;
    [[nodiscard]] QSizeF measureText(const QString& line, const Surface::Font& font) const override;
    void render(const Surface::DrawOp& op) override;

private:
    [[nodiscard]] const QFontMetricsF& metrics(const Surface::Font& font) const;

    QPainter* m_painter = nullptr;
    QPaintDevice* m_device = nullptr;
    // Font metrics met on this device, by face, size and style. Text is measured
    // many times per drawing (fitting a text steps through sizes) and building a
    // font's metrics costs far more than using them. Emptied when the device
    // changes and when it holds MetricsKept fonts, so it stays small.
    struct FontKey {
        QString name;
        double size;
        int style; // bold, italic, underline as bits
        bool operator==(const FontKey&) const = default;
        [[nodiscard]] friend size_t qHash(const FontKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.name, key.size, key.style);
        }
    };
    mutable QHash<FontKey, QFontMetricsF> m_metrics;
    static constexpr qsizetype MetricsKept = 64;
};
