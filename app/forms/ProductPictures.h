// ProductPictures: the product pictures of the About box, drawn in code like
// the animation frames: Vigitrax (a report sheet with a rising signal under a
// magnifying glass) and Corvessa Travenor, the sibling product (a monitoring
// well over a water table). 64 by 64 pixels each.
#pragma once

#include <QPixmap>

namespace ProductPictures {

enum class Product {
    Vigitrax,
    Travenor,
};

[[nodiscard]] QPixmap picture(Product product);

} // namespace ProductPictures
