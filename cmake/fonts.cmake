# Placeholder until the font conversion lands: defines KELMORA_FONT_SOURCES.
set(KELMORA_FONT_SOURCES)
