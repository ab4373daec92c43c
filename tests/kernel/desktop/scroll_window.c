// A GTK 4 window with a tall page, for the bed's desktop test: it prints
// the page's position each time the position settles on a new value, so
// that a test reads back how far the user's notches scrolled it.
#include <gtk/gtk.h>

#include <stdio.h>

static void print_position(GtkAdjustment* adjustment, gpointer unused)
{
    (void)unused;
    printf("position %.3f\n", gtk_adjustment_get_value(adjustment));
    fflush(stdout);
}

static void print_page(GObject* adjustment, GParamSpec* unused, gpointer data)
{
    (void)unused;
    (void)data;
    printf("page %.3f\n", gtk_adjustment_get_page_size(GTK_ADJUSTMENT(adjustment)));
    fflush(stdout);
}

static void quit(GtkWindow* window, gpointer running)
{
    (void)window;
    *(gboolean*)running = FALSE;
    g_main_context_wakeup(NULL);
}

int main(void)
{
    gtk_init();
    // A step lands at once: no animation stands between a notch and the
    // position read back.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, NULL);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Spindrel scroll test");
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
    GtkWidget* page = gtk_drawing_area_new();
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(page), 1000000);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), page);
    gtk_window_set_child(GTK_WINDOW(window), scrolled);

    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    g_signal_connect(vertical, "value-changed", G_CALLBACK(print_position), NULL);
    g_signal_connect(vertical, "notify::page-size", G_CALLBACK(print_page), NULL);

    gboolean running = TRUE;
    g_signal_connect(window, "destroy", G_CALLBACK(quit), &running);
    gtk_window_present(GTK_WINDOW(window));
    while (running)
        g_main_context_iteration(NULL, TRUE);
    return 0;
}
