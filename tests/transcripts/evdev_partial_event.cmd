evdev
