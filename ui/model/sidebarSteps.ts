// The editor's steps belong with the project checks; the model keeps this name for its users.
export { getSidebarSteps, HOME_STEPS, type SidebarSteps } from "../packaging/validation/sidebarSteps";
