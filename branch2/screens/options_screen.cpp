#include "branch2/screens/options_screen.h"
