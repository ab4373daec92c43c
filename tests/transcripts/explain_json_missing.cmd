explain --json settings/missing.settings
