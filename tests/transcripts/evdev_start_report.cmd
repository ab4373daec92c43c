evdev --trace --settings settings/evdev_accelerated.settings
