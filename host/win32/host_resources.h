// Resource numbers of the host program's own resources.
#pragma once

#define IDR_PREVIEW_STILL 701 /* the preview still, a 152 x 112 JPEG */
