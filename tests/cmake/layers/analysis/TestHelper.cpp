// Planted: a test helper named from the top of the tree.
#include "tests/common/StudyFixture.h"
