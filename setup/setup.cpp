// Placeholder until the setup program lands.
