// Placeholder until the setup tests land.
