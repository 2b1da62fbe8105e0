// TimePlotPicture: the plot picture of a time-series window. The plot is drawn
// into a cached image only when the window asks (the document changed) or the
// picture's size changed; an ordinary paint copies the cached image.
#pragma once

#include "platform/ImageSurface.h"

#include <QWidget>

#include <functional>

class TimePlotPicture : public QWidget {
    Q_OBJECT
public:
    explicit TimePlotPicture(QWidget* parent = nullptr);

    // What draws the plot on the surface (already sized and cleared).
    void setRenderer(std::function<void(ImageSurface&)> renderer);
    // Draws the plot again into the cache and schedules a paint.
    void render();
    [[nodiscard]] const QImage& image() const { return surface.image(); }
    ImageSurface& Surface() { return surface; }
    // How many times the plot was drawn (paints without a change draw none).
    [[nodiscard]] int renderCount() const { return renders; }

signals:
    // A mouse release at (x, y) in the plot's own scale.
    void released(int button, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ImageSurface surface;
    std::function<void(ImageSurface&)> renderer;
    int renders = 0;
};
