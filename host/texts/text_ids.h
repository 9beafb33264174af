/* Numbers of the texts a person reads. Each language has its own string table of them (win32/
   japanese.rc, win32/english.rc); the code asks for a text by its number, and the table of the
   user's interface language answers (text_language.h). Read by the resource compiler too, so
   plain defines. */
#pragma once

#define IDS_RENDERER_MISSING 100 /* the host's box when the renderer is not beside it */

/* The settings dialog */
#define IDS_MUSIC_TITLE 110      /* lbl(15), the title of the music panel */
#define IDS_KIND_NONE 111        /* lbl_BGM(0) */
#define IDS_KIND_CD 112          /* lbl_BGM(1) */
#define IDS_KIND_FILE 113        /* lbl_BGM(2) */
#define IDS_REPEAT_TRACK 114     /* lbl(14), beside the track box */
#define IDS_SET 115              /* Cmd_Set */
#define IDS_CANCEL 116           /* Cmd_Can */
#define IDS_FILTER_NAME 117      /* the file chooser's one filter */
#define IDS_CHOOSER_TITLE 118    /* the file chooser's title */
#define IDS_NO_SHORT_NAME 119    /* the box when a chosen path cannot be stored */
/* The three choices as the keyboard cues show them: '&' before the key of each. */
#define IDS_KIND_NONE_KEY 120
#define IDS_KIND_CD_KEY 121
#define IDS_KIND_FILE_KEY 122

/* The dialog's font in this language: face, size in points of the labels and buttons and of the
   track box, the character set, and faces to try when the first is missing (';' between). */
#define IDS_FONT_FACE 130
#define IDS_FONT_POINTS 131
#define IDS_COMBO_FONT_POINTS 132
#define IDS_FONT_CHARSET 133
#define IDS_FONT_FALLBACKS 134
