check --settings spindrel.settings
