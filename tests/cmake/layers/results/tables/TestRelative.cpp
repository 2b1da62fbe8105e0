// Planted: a test helper relative to the including file.
#include "../../tests/common/StudyFixture.h"
