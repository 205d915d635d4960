// The states of a data set.
#pragma once

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
