replay --settings - accelerate.events
