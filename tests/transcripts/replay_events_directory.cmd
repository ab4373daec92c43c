replay settings
