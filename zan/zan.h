// The toolkit's portable core: elements, attributes, registries, classes and layout.
#pragma once

#include "zan/zan_attr.h"
#include "zan/zan_attr_list.h"
#include "zan/zan_class.h"
#include "zan/zan_core.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_globals.h"
#include "zan/zan_layout.h"
#include "zan/zan_nux.h"
#include "zan/zan_registry.h"
