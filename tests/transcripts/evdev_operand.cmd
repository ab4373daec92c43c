evdev spindrel.settings
