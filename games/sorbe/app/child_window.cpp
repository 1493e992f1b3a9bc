#include "games/sorbe/app/child_window.h"
