// Surface: a clean header of the bottom layer.
#include <QPainter>
