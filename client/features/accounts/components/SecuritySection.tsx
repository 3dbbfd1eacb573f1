import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useIsAcademyOwner } from '@/core/stores/profileSelectors';
import { Icon } from '@/core/ui/Icon';
import { Spinner } from '@/core/ui/Spinner';
import { useMfaStatus } from '@/features/accounts/api/mfaHooks';
import './SecuritySection.css';

/** The owner's second-factor row on the profile tab. */
export function SecuritySection() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return null;
  return <OwnerSecuritySection />;
}

function OwnerSecuritySection() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const status = useMfaStatus();
  const enabled = status.data?.mfa_enabled === true;

  return (
    <section className="security-section" aria-labelledby="security-section-title">
      <h2 id="security-section-title" className="security-section__title">
        {t('profile:mfaSettings.sectionTitle')}
      </h2>
      {status.data?.mfa_required && !status.data.mfa_enabled && (
        <p className="security-section__banner" role="note">
          <Icon name="information-circle-outline" size={18} />
          <span>{t('auth:securitySection.recommended')}</span>
        </p>
      )}
      <button
        type="button"
        className="security-section__row"
        onClick={() => navigate(enabled ? '/mfa-disable' : '/mfa-setup')}
        disabled={status.isPending}
        data-testid="security-mfa-row"
      >
        <Icon name="shield-checkmark-outline" size={20} />
        <span className="security-section__label">{t('auth:securitySection.twoFactor')}</span>
        {status.isPending ? (
          <Spinner size={16} />
        ) : status.data ? (
          <span className={`security-section__badge security-section__badge--${enabled ? 'on' : 'off'}`}>
            {enabled ? t('auth:securitySection.enabled') : t('auth:securitySection.disabled')}
          </span>
        ) : null}
        <Icon name="chevron-forward" size={18} />
      </button>
    </section>
  );
}
