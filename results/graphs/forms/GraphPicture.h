// GraphPicture: a window area that shows a drawing surface's image. The owner
// draws into surface() (sized to the widget in pixels) and calls update().
#pragma once

#include "platform/ImageSurface.h"

#include <QWidget>

class GraphPicture : public QWidget {
    Q_OBJECT
public:
    explicit GraphPicture(const QString& name, QWidget* parent = nullptr);

    // The surface at the widget's present size (resized on demand).
    ImageSurface& surface();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageSurface m_surface;
};
