// Resource numbers of the settings dialog's artwork (shared by the resource script and the code).
#pragma once

#define IDI_VELMORA 2          /* the dialog's window icon: one 32 x 32 image in 256 colours */
#define IDC_POINTING_HAND 601
/* The markers and banner frames at screen scale s (0: 100 %, 1: 125 %, 2: 150 %, 3: 200 %). */
#define IDB_MARKER_OFF 602     /* selector not selected: IDB_MARKER_OFF + 2 s */
#define IDB_MARKER_ON 603      /* selector selected: IDB_MARKER_ON + 2 s */
#define IDR_BANNER_FRAMES 611  /* the pack of the 24 banner frames: IDR_BANNER_FRAMES + s */
#define IDR_BANNER_SCALES 4
