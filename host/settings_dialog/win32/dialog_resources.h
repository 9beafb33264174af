// Resource numbers of the settings dialog's artwork (shared by the resource script and the code).
#pragma once

#define IDI_VELMORA 1          /* the program's and the dialog's icon: the first icon group */
#define IDC_POINTING_HAND 601
#define IDB_MARKER_OFF 602     /* selector not selected */
#define IDB_MARKER_ON 603      /* selector selected */
#define IDR_BANNER_FIRST 611   /* banner frame n (1..24) is IDR_BANNER_FIRST + n - 1 */
