// StudyFixture: a test helper, which no program folder includes.
#include <QString>
