// The encrypted database engine's C interface (the codec functions need SQLITE_HAS_CODEC).
#pragma once
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>
