#include "branch2/screens/backlog_screen.h"
