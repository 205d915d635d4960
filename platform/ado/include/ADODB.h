// The data-access components in one include.
#pragma once
#include "ConnectionString.h"
#include "TADOQuery.h"
#include "TParameter.h"
#include "TParameters.h"
