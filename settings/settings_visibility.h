/* The library's functions that its own module keeps to itself: the add-on
 * exports only the four functions of settings_file.h. */
#ifndef SPINDREL_SETTINGS_VISIBILITY_H
#define SPINDREL_SETTINGS_VISIBILITY_H

#define SETTINGS_INTERNAL __attribute__((visibility("hidden")))

#endif /* SPINDREL_SETTINGS_VISIBILITY_H */
