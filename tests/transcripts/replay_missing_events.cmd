replay /nonexistent/wheel.events
