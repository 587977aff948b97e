// Resource ids shared by quimbleroo.rc and the kit.
#pragma once

#define QUIMBLEROO_ICON_ID 1
#define QUIMBLEROO_FONT_ID 2
