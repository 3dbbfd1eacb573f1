import { useTranslation } from 'react-i18next';
import { useActiveAcademy, useIsAcademyManager } from '@/core/stores/profileSelectors';
import { IconButton } from '@/core/ui/Button';
import { showToast } from '@/core/ui/toastStore';
import { copyInviteLink } from '@/features/academy/shareInvite';

/** Copies the active academy's join link, for its managers. */
export function InviteLinkButton() {
  const { t } = useTranslation();
  const academy = useActiveAcademy();
  const isManager = useIsAcademyManager();
  const code = academy?.join_code;
  if (!isManager || !code) return null;
  return (
    <IconButton
      icon="link-outline"
      size={18}
      label={t('academy:switcher.copyInvite')}
      data-testid="copy-invite-link"
      onClick={() =>
        void copyInviteLink(code).then((copied) =>
          showToast(
            copied
              ? { type: 'success', title: t('academy:switcher.inviteCopied') }
              : { type: 'error', title: t('errors:shareInviteCode.notAvailable') },
          ),
        )
      }
    />
  );
}
