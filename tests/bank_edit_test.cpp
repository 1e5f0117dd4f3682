// Editing programs of a bank: --program N and --all.
#include "bank_edit.h"

#include <gtest/gtest.h>
