explain --jsn
