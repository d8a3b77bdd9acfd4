#pragma once
// The output-folder prompt under the name its callers know it by.
#include "utils/output_folder.h"
