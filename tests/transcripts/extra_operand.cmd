check a.settings b.settings
