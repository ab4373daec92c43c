replay /dev/zero
