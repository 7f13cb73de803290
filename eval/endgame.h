// Known endings, the KPK bitbase and scale factors.
#pragma once
#include "board/types.h"
