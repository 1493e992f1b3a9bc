#include "branch2/screens/save_load_screens.h"
