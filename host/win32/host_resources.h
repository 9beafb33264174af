// Resource numbers of the host program's own resources.
#pragma once

#define IDI_FILE 1              /* the program's file icon: the first icon group, every size */
#define IDS_SCREENSAVER_NAME 1  /* the name in the system's list of screensavers */
#define IDR_PREVIEW_STILL 701 /* the preview still, a 152 x 112 JPEG */
