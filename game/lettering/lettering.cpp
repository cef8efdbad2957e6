// Placeholder until the lettering lands.
