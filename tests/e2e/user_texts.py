"""The texts a person reads in the host's windows, as the tests expect them in each language: the
Japanese ones for a Japanese interface language, the English ones for every other."""

JAPANESE = {
    "renderer_missing": "Velmora.dll \u304c\u540c\u3058\uff8c\uff6b\uff99\uff80\uff9e\u306b\u898b"
                        "\u3064\u304b\u308a\u307e\u305b\u3093\uff01",
    "music_title": "BGM",
    "kinds": ["\u306a\u3057", "\u97f3\u697dCD", "MP3\u3001WAV"],  # なし, 音楽CD, MP3、WAV
    "repeat_track": "\u66f2\u76ee\u3092\uff98\uff8b\uff9f\uff70\uff84",  # 曲目をﾘﾋﾟｰﾄ
    "set": "\u8a2d\u5b9a",  # 設定
    "cancel": "\uff77\uff6c\uff9d\uff7e\uff99",  # ｷｬﾝｾﾙ
    "filter_name": "BGM\uff8c\uff67\uff72\uff99 (MP3 WAV)",  # BGMﾌｧｲﾙ (MP3 WAV)
    "chooser_title": "\uff8c\uff67\uff72\uff99\u3092\u958b\u304f",  # ﾌｧｲﾙを開く
    "no_short_name": "\u3053\u306e\uff8c\uff67\uff72\uff99\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002",
}

ENGLISH = {
    "renderer_missing": "Velmora.dll was not found in the same folder!",
    "music_title": "Background music",
    "kinds": ["None", "Music CD", "MP3 or WAV file"],
    "repeat_track": "Repeat track",
    "set": "OK",
    "cancel": "Cancel",
    "filter_name": "Music files (MP3 WAV)",
    "chooser_title": "Choose the music file",
    "no_short_name": "Velmora cannot keep this file:",
}
# "no_short_name" is how that box's text begins.

JAPANESE_UI, ENGLISH_UI, GERMAN_UI = 0x0411, 0x0409, 0x0407


def for_ui_language(ui_language):
    return JAPANESE if ui_language & 0x3FF == 0x11 else ENGLISH


def for_locale(locale):
    """The texts a Wine process started with LC_ALL=locale shows (its language decides)."""
    return JAPANESE if locale.startswith("ja") else ENGLISH
