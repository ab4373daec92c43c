evdev --help
